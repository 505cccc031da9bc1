#pragma once

#include "app/dialogs.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <unistd.h>
#include <optional>

namespace tavrel {

// Dialogs that never open a box: they record what the player would have seen and answer input
// queries from a script.
class ScriptedDialogs : public Dialogs {
  public:
    struct Query {
        QString caption;
        QString prompt;
        QString text;
    };

    // The texts of the failure boxes in the order they opened. Each box is closed as soon as it
    // opens, as by a player who clicks OK at once, so the queue's policy is at work here too.
    QStringList errors;
    QStringList messages;
    QList<Query> queries;
    int quitRequests = 0;
    // The answer to the next input query: the edited text, or nullopt for Cancel.
    std::optional<QString> answer;
    // The questions asked for a confirmation, and the answer to each: true for Yes.
    QStringList questions;
    bool confirmAnswer = false;
    void message(const QString& text) override { messages << text; }
    std::optional<QString> askForText(const QString& caption, const QString& prompt,
                                      const QString& text) override {
        queries.append({caption, prompt, text});
        return answer;
    }
    bool confirm(const QString&, const QString& question) override {
        questions << question;
        return confirmAnswer;
    }
    void requestQuit() override { ++quitRequests; }

  protected:
    void openErrorBox(const QString& text) override {
        errors << text;
        errorBoxClosed();
    }
    void setErrorBoxText(const QString&) override {}
};

// A test main for tests that start the web engine: its sandbox cannot run as root, which test
// machines are and players never are.
#define TAVREL_WEBENGINE_TEST_MAIN(TestClass)                       \
    int main(int argc, char** argv) {                               \
        if (geteuid() == 0)                                         \
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");            \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        QApplication app(argc, argv);                               \
        TestClass test;                                             \
        return QTest::qExec(&test, argc, argv);                     \
    }

}  // namespace tavrel
