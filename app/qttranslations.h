#pragma once

class QCoreApplication;

namespace tavrel {

// Loads Qt's own Russian texts (the standard buttons, the input dialog), so that they read like
// the rest of the program. The translation lives with the application object; false when Qt's
// translations are not installed, and then those texts stay English.
bool installQtTranslations(QCoreApplication& app);

}  // namespace tavrel
