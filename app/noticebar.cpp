/*
 * Builds a row of icon, text and close button for each posted text and keeps the rows in m_notices
 * in the order they came. post() adds a row, while withdraw() and the close buttons both end in
 * remove(). Adding and removing finish with arrange(), which decides from the list alone which
 * rows show and whether the strip itself does, so a waiting row takes its place as soon as an
 * older one goes.
 */
#include "app/noticebar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrel {

namespace {

// Dark text on pale yellow, readable in a light and a dark theme alike.
constexpr char kNoticeStyle[] = R"CSS(
QFrame#notice { background: #fff3cd; border: 1px solid #e0c25a; border-radius: 3px; }
QFrame#notice QLabel { color: #3d2e00; background: transparent; }
QFrame#notice QToolButton { color: #3d2e00; border: none; padding: 2px 6px; }
QFrame#notice QToolButton:hover { background: #f4dc8e; }
)CSS";

}  // namespace

NoticeBar::NoticeBar(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("noticeBar"));
    m_layout->setContentsMargins(4, 4, 4, 2);
    m_layout->setSpacing(2);
    setStyleSheet(QString::fromLatin1(kNoticeStyle));
    // As tall as the wrapped texts need, however much room the window has.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Nothing is posted yet; arrange() shows the strip with the first notice.
    hide();
}

void NoticeBar::post(const QString& text, const QString& topic) {
    // The topic's old notice goes before the search for a repeated text, or posting the same words
    // under their topic again would stop at the notice they replace. The new one joins at the end:
    // A, B, C with B under the topic becomes A, C, D.
    if (!topic.isEmpty())
        withdraw(topic);
    for (const Notice& notice : std::as_const(m_notices))
        if (notice.label->text() == text)
            return;

    Notice notice;
    notice.topic = topic;
    notice.frame = new QFrame(this);
    notice.frame->setObjectName(QStringLiteral("notice"));
    auto* row = new QHBoxLayout(notice.frame);
    row->setContentsMargins(6, 4, 2, 4);
    auto* icon = new QLabel(notice.frame);
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    row->addWidget(icon, 0, Qt::AlignTop);
    notice.label = new QLabel(text, notice.frame);
    notice.label->setWordWrap(true);
    notice.label->setTextFormat(Qt::PlainText);
    // The player may want to copy the path it names.
    notice.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice.label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(notice.label, 1);
    auto* close = new QToolButton(notice.frame);
    close->setText(QStringLiteral("✕"));
    close->setToolTip(kCloseTip);
    close->setAccessibleName(kCloseTip);
    row->addWidget(close, 0, Qt::AlignTop);
    notice.close = close;
    QFrame* frame = notice.frame;
    // The frame identifies the notice, not its index, which shifts when an older one is removed.
    connect(close, &QToolButton::clicked, this, [this, frame] { remove(frame); });

    m_layout->addWidget(notice.frame);
    m_notices.append(notice);
    arrange();
}

void NoticeBar::withdraw(const QString& topic) {
    if (topic.isEmpty())
        return;
    // One match is enough: post() withdraws a topic's notice before it adds another.
    const auto found = std::find_if(m_notices.begin(), m_notices.end(),
                                    [&](const Notice& n) { return n.topic == topic; });
    if (found != m_notices.end())
        remove(found->frame);
}

void NoticeBar::remove(QFrame* frame) {
    const auto found = std::find_if(m_notices.begin(), m_notices.end(),
                                    [&](const Notice& n) { return n.frame == frame; });
    if (found == m_notices.end())
        return;
    m_notices.erase(found);
    // The close button that asked for this is inside the frame and still in its signal.
    frame->hide();
    m_layout->removeWidget(frame);
    frame->deleteLater();
    arrange();
}

void NoticeBar::arrange() {
    // With four notices the one at index 3 is hidden; closing the first moves it to index 2, and
    // this pass shows it.
    for (qsizetype i = 0; i < m_notices.size(); ++i)
        m_notices[i].frame->setVisible(i < kShown);
    setVisible(!m_notices.isEmpty());
}

QStringList NoticeBar::texts() const {
    QStringList texts;
    for (const Notice& notice : m_notices)
        texts << notice.label->text();
    return texts;
}

QList<QLabel*> NoticeBar::shownLabels() const {
    QList<QLabel*> labels;
    // The same first kShown as in arrange(), which keeps these lists in step with the screen.
    for (qsizetype i = 0; i < std::min<qsizetype>(m_notices.size(), kShown); ++i)
        labels << m_notices[i].label;
    return labels;
}

QList<QWidget*> NoticeBar::shownCloseButtons() const {
    QList<QWidget*> buttons;
    for (qsizetype i = 0; i < std::min<qsizetype>(m_notices.size(), kShown); ++i)
        buttons << m_notices[i].close;
    return buttons;
}

}  // namespace tavrel
