/*
 * Imports a file into one table through an Import::Target, in two stages. openFile reads the file,
 * matches its titles, runs ReadRow and the target's check on each row, and stores each row with
 * its state, result and reason in a ScratchTable that the preview grid shows. checkAll,
 * duplicate-key marking and a result rewrite follow. importButtonClick then pages through the
 * scratch table's New rows, and its Existing rows when updating, inside one transaction, calling
 * the target's write for each, and finally turns the preview into the summary. The scratch table
 * is the shared state: reset drops it, and most handlers return early without it.
 */
#include "importwindow.h"

#include "exportgrid.h"
#include "importtemplate.h"
#include "recordgrid.h"

#include "common/dialogs.h"
#include "common/windowsupport.h"
#include "data/scratchtable.h"
#include "data/sql.h"

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

using Import::NumberColumn;
using Import::ReasonColumn;
using Import::ResultColumn;
using Import::StateColumn;

// Rows between two looks at the clock, the time between two looks at the progress bar, and
// rows read from the preview at once.
constexpr int ProgressEvery = 64;
constexpr qint64 ProgressMilliseconds = 100;
constexpr int PageRows = 1000;

// The import was cancelled from its progress bar.
struct Cancelled
{
};

// The verdict's digit, the form the state column holds and the statements below compare against.
QString stateText(Import::Verdict verdict)
{
    return Import::StateText(verdict);
}

// Double-quote identifier quoting, with inner quotes doubled, used for the scratch table's own
// column names.
QString quoted(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

ImportWindow::ImportWindow(QWidget *parent, std::unique_ptr<Import::Target> target)
    : ChildWindow(parent, QPoint(0, 0), QSize(1017, 601))
    , m_target(std::move(target))
{
    KeepMinimiseOnly(this);
    const QString noun = m_target->noun();

    m_chooseButton = MakeButton(QStringLiteral("选择文件…"), QStringLiteral("chooseButton"), this);
    m_templateButton = MakeButton(QStringLiteral("下载导入模板"), QStringLiteral("templateButton"), this);
    m_fileLabel = new QLabel(QStringLiteral("请选择要导入的 CSV、TXT 或 Excel（.xlsx）文件。第一行须是列标题。"), this);
    m_fileLabel->setObjectName(QStringLiteral("fileLabel"));
    m_fileLabel->setWordWrap(true);
    m_fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_chooseButton);
    fileRow->addWidget(m_fileLabel, 1);
    fileRow->addWidget(m_templateButton);

    auto *existingGroup = new QGroupBox(QStringLiteral("已有的%1").arg(noun), this);
    existingGroup->setObjectName(QStringLiteral("existingGroup"));
    m_skipButton = new QRadioButton(QStringLiteral("跳过，不改动"), existingGroup);
    m_skipButton->setObjectName(QStringLiteral("skipButton"));
    m_updateButton = new QRadioButton(QStringLiteral("用文件中的资料更新"), existingGroup);
    m_updateButton->setObjectName(QStringLiteral("updateButton"));
    // Skip is the default, so existing rows are left alone unless the operator picks update.
    m_skipButton->setChecked(true);
    auto *choice = new QButtonGroup(this);
    choice->addButton(m_skipButton);
    choice->addButton(m_updateButton);
    auto *existingLayout = new QHBoxLayout(existingGroup);
    existingLayout->setContentsMargins(6, 2, 6, 2);
    existingLayout->addWidget(m_skipButton);
    existingLayout->addWidget(m_updateButton);
    m_options = new QHBoxLayout;
    m_options->addWidget(existingGroup);
    // The stretch stays last; addOption inserts before it, so added options line up after the
    // existing-rows group.
    m_options->addStretch();

    m_verdictLabel = new QLabel(this);
    m_verdictLabel->setObjectName(QStringLiteral("verdictLabel"));
    m_verdictLabel->setWordWrap(true);
    m_verdictLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *previewGroup = new QGroupBox(QStringLiteral("导入预览（每行的处理结果）"), this);
    previewGroup->setObjectName(QStringLiteral("previewGroup"));
    m_previewGrid = new RecordGrid(previewGroup);
    m_previewGrid->setObjectName(QStringLiteral("previewGrid"));
    // The grid shows line number, result and reason, then one column per field. The state column
    // of the scratch table has no grid column. Field widths are 120 for the key, 150 for text
    // longer than 50, and 80 otherwise.
    QList<GridColumn> columns{{NumberColumn, QStringLiteral("行号"), 45},
                              {ResultColumn, {}, 85},
                              {ReasonColumn, {}, 220, CellFormat::Plain, {}, Qt::AlignLeft | Qt::AlignVCenter}};
    for (const Import::Field &f : m_target->fields())
        columns << GridColumn{f.column, Import::Title(f), f.kind == Import::FieldKind::Key ? 120 : f.maxLength > 50 ? 150 : 80};
    m_previewGrid->setColumns(columns);
    m_previewGrid->setHint(QStringLiteral("单击列头可实现排序"));
    (new QVBoxLayout(previewGroup))->addWidget(m_previewGrid);

    m_importButton = MakeButton(QStringLiteral("开始导入"), QStringLiteral("importButton"), this);
    m_exportButton = MakeButton(QStringLiteral("导出结果"), QStringLiteral("exportButton"), this);
    m_closeButton = MakeButton(QStringLiteral("退出"), QStringLiteral("closeButton"), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(fileRow);
    layout->addLayout(m_options);
    layout->addWidget(m_verdictLabel);
    layout->addWidget(previewGroup, 1);
    layout->addLayout(CentredButtonRow({m_importButton, m_exportButton, m_closeButton}, 90));

    connect(m_chooseButton, &QPushButton::clicked, this, [this] { chooseButtonClick(); });
    connect(m_templateButton, &QPushButton::clicked, this, [this] { templateButtonClick(); });
    connect(m_importButton, &QPushButton::clicked, this, [this] { importButtonClick(); });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportButtonClick(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { close(); });
    // Only the update button is connected; toggled fires on both checking and unchecking, so each
    // switch of the pair calls once.
    connect(m_updateButton, &QRadioButton::toggled, this, [this] { updateChoiceChanged(); });
    // Starts with import and export disabled and no preview.
    reset();
}

ImportWindow::~ImportWindow()
{
    // The grid lets go of the preview before its table goes.
    m_previewGrid->setQuery(nullptr);
}

void ImportWindow::addOption(QWidget *option)
{
    // count() - 1 is the stretch's position.
    m_options->insertWidget(m_options->count() - 1, option);
}

void ImportWindow::setUpdateText(const QString &text)
{
    m_updateButton->setText(text);
}

QString ImportWindow::previewTable() const
{
    // Empty while no file is loaded.
    return m_scratch ? m_scratch->name() : QString();
}

void ImportWindow::reset()
{
    // The grid drops the query before the query is closed and the scratch table destroyed, in that
    // order.
    m_previewGrid->setQuery(nullptr);
    m_preview.close();
    m_scratch.reset();
    // A new file may be imported again after an earlier one finished.
    m_imported = false;
    m_importButton->setEnabled(false);
    m_exportButton->setEnabled(false);
    m_skipButton->setEnabled(true);
    m_updateButton->setEnabled(true);
    m_verdictLabel->clear();
}

void ImportWindow::showVerdict(const QString &text, bool failure)
{
    // Red marks a failure or nothing to write; an empty style sheet returns to the default colour.
    m_verdictLabel->setStyleSheet(failure ? QStringLiteral("color: red;") : QString());
    m_verdictLabel->setText(text);
}

// Existing's text depends on the radio button, so stored results must be rewritten when the choice
// changes, as updateChoiceChanged does. Refused falls through to the final return.
QString ImportWindow::resultText(Import::Verdict verdict) const
{
    switch (verdict) {
    case Import::Verdict::New:
        return QStringLiteral("新增");
    case Import::Verdict::Existing:
        return m_updateButton->isChecked() ? QStringLiteral("已有，更新") : QStringLiteral("已有，跳过");
    case Import::Verdict::Refused:
        break;
    }
    return QStringLiteral("拒绝");
}

void ImportWindow::chooseButtonClick()
{
    const QString path = Dialogs::openFileName(QStringLiteral("选择要导入的文件"),
                                               QStringLiteral("表格文件|*.csv *.txt *.xlsx *.xls|所有文件|*"), QString(), this);
    if (!path.isEmpty())
        openFile(path);
}

std::unique_ptr<QProgressDialog> ImportWindow::makeProgress(const QString &text, int maximum)
{
    auto dialog = std::make_unique<QProgressDialog>(text, QStringLiteral("取消"), 0, maximum, this);
    dialog->setObjectName(QStringLiteral("importProgress"));
    dialog->setWindowTitle(windowTitle());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    // Neither auto-reset nor auto-close is on, so reaching the maximum does not hide the dialog;
    // it lives until the caller destroys it.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    // Closed by a request to close the window (DialogCloseHold): the same as its cancel.
    connect(dialog.get(), &QDialog::rejected, dialog.get(), &QProgressDialog::cancel);
    dialog->setValue(0);
    return dialog;
}

bool ImportWindow::openFile(const QString &path)
{
    // Resetting first means a failure at any step leaves no earlier preview behind.
    reset();
    m_fileLabel->setText(QStringLiteral("文件：%1").arg(QDir::toNativeSeparators(path)));
    try {
        std::unique_ptr<TableReader> reader = TableReader::open(path, Import::AllTitles(m_target->fields()));
        m_fileLabel->setText(QStringLiteral("文件：%1（%2）").arg(QDir::toNativeSeparators(path), reader->description()));
        TableRow titles;
        qint64 line = 0;
        bool found = false;
        // The title row is the first non-blank row; blank rows above it are skipped.
        while (!found && reader->next(titles, line))
            found = !Import::IsBlank(titles);
        if (!found)
            throw TableFileError(QStringLiteral("文件中没有任何内容，没有可以导入的资料。"));
        const Import::HeaderMap map = Import::MatchHeader(titles, m_target->fields());

        QStringList columns{StateColumn, ResultColumn, ReasonColumn};
        for (const Import::Field &f : m_target->fields())
            columns << f.column;
        // Columns are state, result, reason, then one per field in fields() order. readRows
        // appends values in this same order, with the file line going to NumberColumn.
        m_scratch = std::make_unique<ScratchTable>(QStringLiteral("导入预览_%1").arg(m_target->noun()), NumberColumn,
                                                   columns);
        // The key column is indexed for the grouping in markDuplicateKeys.
        m_scratch->addIndex(m_target->fields().first().column);
        // The target learns which fields the file has before any row reaches check().
        m_target->start(map.present());

        std::unique_ptr<QProgressDialog> progress = makeProgress(QStringLiteral("正在读取文件…"), 1000);
        const DialogCloseHold hold(this, progress.get());
        // A total of 0 would divide by zero, hence the minimum of 1. Progress is scaled to 0..999
        // so the bar never shows full while reading.
        const qint64 total = qMax<qint64>(1, reader->total());
        // Returning false from the reader's block callback stops reading; the resulting
        // TableReadStopped is caught below and handled as a cancel.
        reader->onBlock = [&reader, &progress, total] {
            progress->setValue(int(qMin<qint64>(999, reader->done() * 1000 / total)));
            return !progress->wasCanceled();
        };
        bool complete = false;
        try {
            complete = readRows(*reader, map, *progress);
        } catch (const TableReadStopped &) {
        }
        // A cancel keeps nothing: reset drops the partly filled scratch table.
        if (!complete) {
            progress.reset();
            reset();
            showVerdict(QStringLiteral("已取消读取文件，没有导入任何资料。"), true);
            return false;
        }
        progress.reset();
        if (m_scratch->rowCount() == 0)
            throw TableFileError(QStringLiteral("文件中只有标题行，没有可以导入的资料。"));
        m_target->checkAll(m_scratch->quotedName());
        // Runs after checkAll, so a duplicate key adds its reason to whatever checkAll wrote.
        markDuplicateKeys();
        // The result column follows the verdicts as they now stand.
        Sql::execute(QStringLiteral("update %1 set %2 = case %3 when ? then ? when ? then ? else ? end")
                         .arg(m_scratch->quotedName(), quoted(ResultColumn), quoted(StateColumn)),
                     {stateText(Import::Verdict::New), resultText(Import::Verdict::New),
                      stateText(Import::Verdict::Existing), resultText(Import::Verdict::Existing),
                      resultText(Import::Verdict::Refused)});
        // The preview is ordered by file line.
        m_preview.setStatement(QStringLiteral("select * from %1 order by %2").arg(m_scratch->quotedName(), quoted(NumberColumn)));
        m_previewGrid->setQuery(&m_preview);
        showCounts();
        if (!map.unused.isEmpty())
            m_fileLabel->setText(m_fileLabel->text() + QStringLiteral("\n没有用到的列：")
                                 + map.unused.join(QStringLiteral("、")));
        m_exportButton->setEnabled(true);
        return true;
    } catch (const TableFileError &e) {
        reset();
        showVerdict(e.text(), true);
        Dialogs::message(QStringLiteral("提示"), e.text(), MsgIcon::Error, MsgButtons::Ok, this);
    } catch (const DbError &e) {
        reset();
        showVerdict(e.text(), true);
        ShowStandardError(e.text(), this);
    }
    return false;
}

bool ImportWindow::readRows(TableReader &reader, const Import::HeaderMap &map, QProgressDialog &progress)
{
    const QList<Import::Field> &fields = m_target->fields();
    const qint64 total = qMax<qint64>(1, reader.total());
    TableRow cells;
    qint64 line = 0;
    qint64 read = 0;
    // The checks of all rows under one lock, let go of now and then for other programs.
    ReadTransaction reading;
    QElapsedTimer shown;
    shown.start();
    while (reader.next(cells, line)) {
        // A blank row is skipped unless the reader reported a problem with it; then it stays in
        // the preview, refused with that problem.
        if (Import::IsBlank(cells) && reader.problem().isEmpty())
            continue;
        Import::Row row = Import::ReadRow(cells, line, map, fields, reader.fixedWidth(), reader.dateEpoch(),
                                          reader.problem());
        m_target->check(row);
        // check() may add reasons without setting the verdict, so any reason refuses the row here.
        if (!row.reasons.isEmpty())
            row.verdict = Import::Verdict::Refused;
        m_scratch->append(row.line, QStringList{stateText(row.verdict), resultText(row.verdict),
                                                row.reasons.join(QStringLiteral("；"))}
                                        + row.values);
        // The clock is read only every 64 rows, and the bar and the lock restart happen at most
        // every 100 ms.
        if (++read % ProgressEvery == 0 && shown.elapsed() >= ProgressMilliseconds) {
            shown.restart();
            reading.restart();
            progress.setValue(int(qMin<qint64>(999, reader.done() * 1000 / total)));
            // Returning false leaves rows already appended; openFile's reset drops them.
            if (progress.wasCanceled())
                return false;
        }
    }
    // Pending appends go to the table before the read transaction ends.
    m_scratch->flush();
    reading.finish();
    return true;
}

void ImportWindow::markDuplicateKeys()
{
    // A key twice in the file: neither row is imported, since nothing says which is right.
    const QString key = quoted(m_target->fields().first().column);
    const QString reason = QStringLiteral("文件中有重复的%1").arg(Import::Title(m_target->fields().first()));
    // Empty keys are left out, since ReadRow already refuses them. The reason is appended after
    // "；" when one exists; for example two rows with key A001, one already refused for a bad
    // number, both end up refused, that one carrying both reasons.
    Sql::execute(QStringLiteral("update %1 set %2 = ?, %3 = ?, %4 = case when coalesce(%4, '') = '' then ? else %4 || '；' || ? end "
                                "where %5 <> '' and %5 in (select %5 from %1 group by %5 having count(*) > 1)")
                     .arg(m_scratch->quotedName(), quoted(StateColumn), quoted(ResultColumn), quoted(ReasonColumn), key),
                 {stateText(Import::Verdict::Refused), resultText(Import::Verdict::Refused), reason, reason});
}

QMap<QString, qint64> ImportWindow::countBy(const QString &column) const
{
    QMap<QString, qint64> counts;
    // Without a scratch table every count is 0.
    if (!m_scratch)
        return counts;
    QSqlQuery q = Sql::exec(QStringLiteral("select %2, count(*) from %1 group by %2 order by %2")
                                .arg(m_scratch->quotedName(), quoted(column)));
    while (q.next())
        counts.insert(Sql::text(q.value(0)), q.value(1).toLongLong());
    return counts;
}

qint64 ImportWindow::count(Import::Verdict verdict) const
{
    // A verdict with no rows gives 0 through value()'s default.
    return countBy(StateColumn).value(stateText(verdict));
}

qint64 ImportWindow::resultCount(const QString &result) const
{
    return countBy(ResultColumn).value(result);
}

void ImportWindow::showCounts()
{
    const QMap<QString, qint64> states = countBy(StateColumn);
    const qint64 fresh = states.value(stateText(Import::Verdict::New));
    const qint64 existing = states.value(stateText(Import::Verdict::Existing));
    const qint64 refused = states.value(stateText(Import::Verdict::Refused));
    QString text = QStringLiteral("共 %1 行：新增 %2 行，已有 %3 行（%4），拒绝 %5 行。")
                       .arg(fresh + existing + refused)
                       .arg(fresh)
                       .arg(existing)
                       .arg(m_updateButton->isChecked() ? QStringLiteral("将更新") : QStringLiteral("将跳过"))
                       .arg(refused);
    if (refused > 0)
        text += QStringLiteral("被拒绝的行不会导入，原因见表中“原因”一栏；改正文件后可以再次导入。");
    // Something will be written only when there are new rows, or existing rows and update is
    // chosen; otherwise the text is red and import stays disabled.
    const bool writes = fresh > 0 || (existing > 0 && m_updateButton->isChecked());
    if (!writes)
        text += QStringLiteral("没有要写入的行。");
    showVerdict(text, !writes);
    m_importButton->setEnabled(writes);
}

void ImportWindow::updateChoiceChanged()
{
    // After an import the results are final and are not rewritten.
    if (!m_scratch || m_imported)
        return;
    try {
        // Only Existing rows change result; New and Refused rows keep theirs.
        Sql::execute(QStringLiteral("update %1 set %2 = ? where %3 = ?")
                         .arg(m_scratch->quotedName(), quoted(ResultColumn), quoted(StateColumn)),
                     {resultText(Import::Verdict::Existing), stateText(Import::Verdict::Existing)});
        m_preview.refresh();
        showCounts();
    } catch (const DbError &e) {
        ShowStandardError(e.text(), this);
    }
}

bool ImportWindow::importButtonClick()
{
    if (!m_scratch || m_imported)
        return false;
    const bool update = m_updateButton->isChecked();
    const qint64 fresh = count(Import::Verdict::New);
    // Existing rows count only when they will be updated; when nothing is to be written, the
    // method returns before asking.
    const qint64 existing = update ? count(Import::Verdict::Existing) : 0;
    if (fresh + existing == 0)
        return false;
    if (!Dialogs::confirm(QStringLiteral("系统提示"),
                          update ? QStringLiteral("将新增 %1 个%2，更新 %3 个已有的%2。确定导入吗？").arg(fresh).arg(m_target->noun()).arg(existing)
                                 : QStringLiteral("将新增 %1 个%2。确定导入吗？").arg(fresh).arg(m_target->noun()),
                          MsgIcon::Question, this))
        return false;

    const QString table = m_scratch->quotedName();
    const QList<Import::Field> &fields = m_target->fields();
    // Read order matters: column 0 is the line, 1 the state, and field f is at 2 + f below.
    QStringList read{quoted(NumberColumn), quoted(StateColumn)};
    for (const Import::Field &f : fields)
        read << quoted(f.column);
    std::unique_ptr<QProgressDialog> progress = makeProgress(QStringLiteral("正在导入…"), int(fresh + existing));
    try {
        const DialogCloseHold hold(this, progress.get());
        const BulkWriteScope bulk;
        // Everything up to commit() runs in one transaction; a Cancelled or DbError thrown before
        // it leaves the block without commit().
        TransactionGuard transaction;
        m_target->beginWrite(table);
        // Rows whose outcome is not the one the preview showed: the database changed since.
        struct Changed
        {
            qint64 line;
            QString result;
            QString reason;
        };
        QList<Changed> changed;
        qint64 last = -1;
        qint64 written = 0;
        QElapsedTimer shown;
        shown.start();
        for (;;) {
            // A page at a time, read to its end before the writes: no read stays open.
            QList<Import::Row> page;
            // Pages by line, not by offset. Rows after the last line seen, in the wanted states,
            // at most 1000 at a time. When not updating, both placeholders are New, so Existing
            // rows are never read.
            QSqlQuery q = Sql::exec(QStringLiteral("select %5 from %1 where %2 > ? and %3 in (?, ?) order by %2 limit %4")
                                        .arg(table, quoted(NumberColumn), quoted(StateColumn))
                                        .arg(PageRows)
                                        .arg(read.join(QStringLiteral(", "))),
                                    {last, stateText(Import::Verdict::New),
                                     stateText(update ? Import::Verdict::Existing : Import::Verdict::New)});
            while (q.next()) {
                Import::Row row;
                row.line = q.value(0).toLongLong();
                row.verdict = Import::Verdict(q.value(1).toInt());
                for (int f = 0; f < fields.size(); ++f)
                    row.values << Sql::text(q.value(2 + f));
                page << row;
            }
            q.finish();
            if (page.isEmpty())
                break;
            for (const Import::Row &row : std::as_const(page)) {
                QString reason;
                const Import::Outcome outcome = m_target->write(row, update, &reason);
                // An outcome other than the preview's is recorded. For example, a New row that
                // write() reports as Updated, because the key was stored meanwhile, ends as "已更新"
                // with a reason.
                const Import::Outcome expected = row.verdict == Import::Verdict::New ? Import::Outcome::Inserted
                                                                                     : Import::Outcome::Updated;
                if (outcome != expected) {
                    switch (outcome) {
                    case Import::Outcome::Inserted:
                        changed << Changed{row.line, QStringLiteral("已导入"), QString()};
                        break;
                    case Import::Outcome::Updated:
                        changed << Changed{row.line, QStringLiteral("已更新"), QStringLiteral("预览之后已有此%1").arg(Import::Title(fields.first()))};
                        break;
                    case Import::Outcome::Skipped:
                        changed << Changed{row.line, QStringLiteral("已跳过"), QStringLiteral("预览之后已有此%1").arg(Import::Title(fields.first()))};
                        break;
                    case Import::Outcome::Refused:
                        changed << Changed{row.line, QStringLiteral("未导入"), reason};
                        break;
                    }
                }
                if (++written % ProgressEvery == 0 && shown.elapsed() >= ProgressMilliseconds) {
                    shown.restart();
                    // Capped at the bar's maximum, fresh + existing.
                    progress->setValue(int(qMin(written, fresh + existing)));
                }
                // Called with the running count after every row, whatever its outcome.
                if (m_rowWritten)
                    m_rowWritten(written);
                // A cancel pressed while the bar was drawn stops at the next row.
                if (progress->wasCanceled())
                    throw Cancelled();
            }
            // The next page starts after this page's last line.
            last = page.last().line;
        }
        m_target->endWrite();
        // Cancel is checked once more after endWrite, before the summary and commit.
        progress->setValue(int(fresh + existing));
        if (progress->wasCanceled())
            throw Cancelled();
        // The preview becomes the summary, in the same transaction as the rows themselves.
        Sql::execute(QStringLiteral("update %1 set %2 = case %3 when ? then ? when ? then ? else ? end")
                         .arg(table, quoted(ResultColumn), quoted(StateColumn)),
                     {stateText(Import::Verdict::New), QStringLiteral("已导入"), stateText(Import::Verdict::Existing),
                      update ? QStringLiteral("已更新") : QStringLiteral("已跳过"), QStringLiteral("未导入")});
        // Applied after the bulk rewrite so these rows' results and reasons are not overwritten by
        // it. An unexpected Inserted clears the reason.
        for (const Changed &c : std::as_const(changed))
            Sql::execute(QStringLiteral("update %1 set %2 = ?, %3 = ? where %4 = ?")
                             .arg(table, quoted(ResultColumn), quoted(ReasonColumn), quoted(NumberColumn)),
                         {c.result, c.reason, c.line});
        transaction.commit();
    } catch (const Cancelled &) {
        progress.reset();
        // Redraws the preview after the uncommitted writes.
        m_preview.refresh();
        Dialogs::message(QStringLiteral("提示"), QStringLiteral("已取消导入，没有写入任何资料。"), MsgIcon::Information,
                         MsgButtons::Ok, this);
        return false;
    } catch (const DbError &e) {
        progress.reset();
        m_preview.refresh();
        ShowSaveFailure(e.text(), this);
        return false;
    }
    progress.reset();
    // Locks the window against a second import of the same preview; the choice buttons are
    // disabled because the results now fixed would not follow them.
    m_imported = true;
    m_importButton->setEnabled(false);
    m_skipButton->setEnabled(false);
    m_updateButton->setEnabled(false);
    m_preview.refresh();
    // The summary counts come from the result texts just written.
    const QMap<QString, qint64> results = countBy(ResultColumn);
    const QString summary = QStringLiteral("导入完成：新增 %1 个，更新 %2 个，跳过 %3 个已有的%4，%5 行未导入。")
                                .arg(results.value(QStringLiteral("已导入")))
                                .arg(results.value(QStringLiteral("已更新")))
                                .arg(results.value(QStringLiteral("已跳过")))
                                .arg(m_target->noun())
                                .arg(results.value(QStringLiteral("未导入")));
    showVerdict(summary + QStringLiteral("每行的结果见下表，可以导出保存。"), false);
    Dialogs::message(QStringLiteral("提示"), summary, MsgIcon::Information, MsgButtons::Ok, this);
    return true;
}

void ImportWindow::templateButtonClick()
{
    const QString chosen = Dialogs::saveFileName(QStringLiteral("下载导入模板"), QStringLiteral("CSV 和 Excel 文件|*.csv"),
                                                 QStringLiteral("%1导入模板").arg(m_target->noun()), nullptr, this);
    if (chosen.isEmpty())
        return;
    const QStringList paths = ImportTemplate::paths(chosen);
    QStringList existing;
    // Checks both files, so one question covers replacing either or both.
    for (const QString &p : paths)
        if (QFileInfo::exists(p))
            existing << QFileInfo(p).fileName();
    if (!existing.isEmpty()
        && !Dialogs::confirm(QStringLiteral("系统提示"),
                             QStringLiteral("%1 已存在。\n要替换它吗？").arg(existing.join(QStringLiteral("、"))),
                             MsgIcon::Question, this))
        return;
    try {
        ImportTemplate::write(chosen, m_target->fields());
    } catch (const ExportError &e) {
        ShowStandardError(e.text(), this);
        return;
    }
    Dialogs::message(QStringLiteral("提示"),
                     QStringLiteral("导入模板已保存：\n%1\n%2").arg(QDir::toNativeSeparators(paths.at(0)),
                                                              QDir::toNativeSeparators(paths.at(1))),
                     MsgIcon::Information, MsgButtons::Ok, this);
}

void ImportWindow::exportButtonClick()
{
    if (!m_scratch)
        return;
    // The message appears only when ExportGrid returns true.
    if (ExportGrid(m_previewGrid))
        Dialogs::message(QStringLiteral("提示"), QStringLiteral("导出数据成功！"), MsgIcon::Information, MsgButtons::Ok,
                         this);
}
