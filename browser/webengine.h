#pragma once

namespace tavrel {

// What the web engine needs before the application object exists: contexts it can share, and,
// as root, Chromium without its sandbox (as root it refuses to start with it). Players never run
// as root, and for them the sandbox stays on.
void prepareWebEngine();

// How much the web engine tells the terminal; set once the command line is read, before the
// first page. Quiet leaves out its start-up report (the qt.webenginecontext lines) and keeps
// Chromium's log off, as the engine has it; the program's own messages, Qt's warnings and
// crashes still show. Verbose shows the report and turns Chromium's log on. The user's own
// QT_LOGGING_RULES and QTWEBENGINE_CHROMIUM_FLAGS come after these and win where they say
// otherwise.
void setWebEngineVerbose(bool verbose);

}  // namespace tavrel
