#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "app/noticebar.h"

using namespace tavrel;

namespace {

// The kind of notice the history gives, with a path too long to share a line.
QString longNotice(int n) {
    return QStringLiteral(
               "Историю не удалось прочитать (не JSON, ошибка на позиции %1). Файл сохранён как "
               "/home/player/.local/share/Tavrel/Tavrel/"
               "history-unreadable-20261220-132729-%1.json, "
               "история начата заново.")
        .arg(n);
}

}  // namespace

// The strip of notices above the pages: each stays until closed or withdrawn, shows its whole
// text, and several wait their turn.
class NoticeBarTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void showsTheWholeTextUntilClosed();
    void topicReplacesAndWithdraws();
    void severalStackAndWait();

  private:
    std::unique_ptr<QWidget> m_window;
    NoticeBar* m_bar = nullptr;
};

void NoticeBarTest::init() {
    // As in the window: the bar above a page, in a window as narrow as a laptop screen allows.
    m_window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(m_window.get());
    column->setContentsMargins(0, 0, 0, 0);
    m_bar = new NoticeBar(m_window.get());
    column->addWidget(m_bar);
    column->addWidget(new QWidget(m_window.get()), 1);
    m_window->resize(700, 500);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void NoticeBarTest::cleanup() {
    m_window.reset();
}

void NoticeBarTest::showsTheWholeTextUntilClosed() {
    QVERIFY(m_bar->isHidden());
    const QString text = longNotice(1);
    m_bar->post(text);
    QVERIFY(m_bar->isVisible());
    QCOMPARE(m_bar->texts(), QStringList{text});
    QCOMPARE(m_bar->shownLabels().size(), 1);
    QLabel* label = m_bar->shownLabels().front();
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->text(), text);
    // Every word fits the label's width, the path too, and the label is as tall as its wrapped
    // lines: nothing is cut.
    for (const QString& word : text.split(QLatin1Char(' ')))
        QVERIFY2(label->fontMetrics().horizontalAdvance(word) <= label->contentsRect().width(),
                 qPrintable(word));
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QVERIFY(m_bar->geometry().contains(label->mapTo(m_window.get(), label->rect().bottomRight())));

    // Time does not take it away.
    QTest::qWait(200);
    QCOMPARE(m_bar->texts(), QStringList{text});
    QTest::mouseClick(m_bar->shownCloseButtons().front(), Qt::LeftButton);
    QCOMPARE(m_bar->texts(), QStringList());
    QVERIFY(m_bar->isHidden());
}

void NoticeBarTest::topicReplacesAndWithdraws() {
    const QString topic = QStringLiteral("history-unsaved");
    m_bar->post(QStringLiteral("Первый отказ"), topic);
    m_bar->post(QStringLiteral("Данные отложены"));
    m_bar->post(QStringLiteral("Второй отказ"), topic);
    QCOMPARE(m_bar->texts(),
             (QStringList{QStringLiteral("Данные отложены"), QStringLiteral("Второй отказ")}));
    // The same text again is no second notice.
    m_bar->post(QStringLiteral("Данные отложены"));
    QCOMPARE(m_bar->texts().size(), 2);

    m_bar->withdraw(topic);
    QCOMPARE(m_bar->texts(), QStringList{QStringLiteral("Данные отложены")});
    // A notice without a topic goes only when closed.
    m_bar->withdraw(QString());
    QCOMPARE(m_bar->texts().size(), 1);
}

void NoticeBarTest::severalStackAndWait() {
    QStringList posted;
    for (int n = 1; n <= NoticeBar::kShown + 2; ++n) {
        posted << longNotice(n);
        m_bar->post(posted.back());
    }
    QCOMPARE(m_bar->texts(), posted);
    QCOMPARE(m_bar->shownLabels().size(), NoticeBar::kShown);
    QCOMPARE(m_bar->shownLabels().front()->text(), posted.front());
    // Closing the oldest makes room for the next one waiting.
    QTest::mouseClick(m_bar->shownCloseButtons().front(), Qt::LeftButton);
    posted.removeFirst();
    QCOMPARE(m_bar->texts(), posted);
    QCOMPARE(m_bar->shownLabels().size(), NoticeBar::kShown);
    QTRY_VERIFY(m_bar->shownLabels().back()->isVisible());
    QCOMPARE(m_bar->shownLabels().back()->text(), posted[NoticeBar::kShown - 1]);
}

QTEST_MAIN(NoticeBarTest)
#include "noticebar_test.moc"
