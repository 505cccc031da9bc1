#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

class QWidget;

namespace tavrel {

// One window per user and data folder, so that two starts never keep two histories of one
// folder side by side. The first start holds a lock file and listens on a local socket, both in
// the user's private runtime folder and named after the data folder; a later start finds the
// lock held, asks the holder through the socket to bring its window to the front, and ends. A
// start that crashed leaves a lock file of a process that is gone and a socket nobody listens
// on: the next start takes both over.
class SingleInstance : public QObject {
    Q_OBJECT

  public:
    enum class Role {
        Primary,    // this start runs the window and answers later starts
        Secondary,  // another start runs it and has been asked to come to the front
        Alone,      // no answer either way (no runtime folder, a holder that does not reply
                    // within 15 s): this start runs on its own
    };

    // The message a later start sends, and the holder's answer.
    static inline const QByteArray kRaise = "raise\n";
    static inline const QByteArray kRaised = "ok\n";

    // dataFolder: what two starts must share to be one instance; runtimeFolder: where the lock
    // and the socket live, private to the user.
    SingleInstance(const QString& dataFolder, const QString& runtimeFolder,
                   QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder ($XDG_RUNTIME_DIR, or Qt's private stand-in for it).
    static QString defaultRuntimeFolder();

    // Settles this start's role; waits at most a few seconds for a holder to answer.
    Role claim();

    // The socket's path.
    QString serverName() const { return m_serverName; }

    // Shows window in front of the others, restored if it was minimised.
    static void bringToFront(QWidget* window);

  signals:
    // A later start asked for the window.
    void raiseRequested();

  private:
    enum class Answer { Raised, None, NotListening };
    Answer askHolder();
    void answer();

    QString m_serverName;
    QLockFile m_lock;
    QLocalServer m_server;
};

}  // namespace tavrel
