#include "app/battlereportwindow.h"

#include "app/repeatcommand.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 420;

QString outcomeText(std::int32_t outcome) {
    return outcome > 0   ? QStringLiteral("победа атакующего")
           : outcome < 0 ? QStringLiteral("победа защитника")
                         : QStringLiteral("ничья");
}

}  // namespace

BattleReportWindow::BattleReportWindow(const BattleReport& report, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("battleReportWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Бой №%1, начальное число %2")
                       .arg(report.battle)
                       .arg(QString::number(report.seed)));
    const ReportTable rows = reportTable(report);
    m_text = QString::fromStdString(tabSeparated(rows));

    auto* layout = new QVBoxLayout(this);
    auto* summary = new QLabel(QStringLiteral("Раундов: %1, %2. Повторить в терминале:")
                                   .arg(report.result.rounds)
                                   .arg(outcomeText(report.result.outcome)),
                               this);
    summary->setObjectName(QStringLiteral("summaryLabel"));
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary);
    repeatCommand = new RepeatCommandView(this);
    repeatCommand->setCommand(replayCommand(report.setup, report.seed, report.battle));
    layout->addWidget(repeatCommand);

    table = new QTableWidget(static_cast<int>(rows.rows.size()),
                             static_cast<int>(rows.header.size()) - 1, this);
    table->setObjectName(QStringLiteral("reportTable"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The round is the row's caption; the other header cells are the columns'.
    QStringList columns;
    for (std::size_t c = 1; c < rows.header.size(); ++c)
        columns << QString::fromStdString(rows.header[c]);
    table->setHorizontalHeaderLabels(columns);
    for (int r = 0; r < table->rowCount(); ++r) {
        const auto& row = rows.rows[static_cast<std::size_t>(r)];
        table->setVerticalHeaderItem(
            r, new QTableWidgetItem(QStringLiteral("Раунд ") + QString::fromStdString(row[0])));
        for (int c = 0; c < table->columnCount(); ++c) {
            auto* item =
                new QTableWidgetItem(QString::fromStdString(row[static_cast<std::size_t>(c) + 1]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(r, c, item);
        }
    }
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(table);

    auto* buttons = new QHBoxLayout();
    copyButton = new QPushButton(kCopyCaption, this);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    buttons->addStretch(1);
    buttons->addWidget(copyButton);
    layout->addLayout(buttons);
    connect(copyButton, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_text); });
    resize(kWidth, kHeight);
}

}  // namespace tavrel
