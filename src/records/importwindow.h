#pragma once

#include "common/childwindow.h"
#include "data/dm1frm.h"
#include "importer.h"

#include <QMap>

#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class RecordGrid;
class ScratchTable;

// An import window: the operator picks a CSV or Excel file, sees every row with its verdict
// in a preview before anything is written (new, stored already, refused and why), chooses
// whether stored rows are skipped or updated, and imports all rows in one transaction, with
// a progress bar whose cancel leaves nothing written. Afterwards the same grid is the
// summary, and both export through ExportGrid. The table's own rules come from its
// Import::Target; members and products each have a window of their own on this one.
//
// The preview lives in a temporary table of the connection, so a file of any size costs
// little memory and the grid sorts, finds and exports it like any other query.
class ImportWindow : public ChildWindow
{
    Q_OBJECT
public:
    ImportWindow(QWidget *parent, std::unique_ptr<Import::Target> target);
    ~ImportWindow() override;

    // Reads the file into the preview. False when it is no file to import, or the operator
    // cancelled the reading; the verdict label says which.
    bool openFile(const QString &path);
    // The file dialog, then openFile().
    void chooseButtonClick();
    // Writes the preview's new rows (and its stored ones, when they are to be updated).
    // True when the transaction was committed.
    bool importButtonClick();
    void templateButtonClick();
    void exportButtonClick();

    // Rows of the preview by verdict (after an import: as they were previewed).
    qint64 count(Import::Verdict verdict) const;
    // Rows of the summary by their result text ("已导入", "已更新", "已跳过", "未导入").
    qint64 resultCount(const QString &result) const;
    bool imported() const { return m_imported; }
    QString previewTable() const;
    // Called inside the import's transaction after each row it wrote, with the rows written
    // so far: a cancel requested there stops the import at that row.
    void setRowWritten(std::function<void(qint64 written)> rowWritten) { m_rowWritten = std::move(rowWritten); }

    QPushButton *chooseButton() const { return m_chooseButton; }
    QPushButton *templateButton() const { return m_templateButton; }
    QPushButton *importButton() const { return m_importButton; }
    QPushButton *exportButton() const { return m_exportButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    QRadioButton *skipButton() const { return m_skipButton; }
    QRadioButton *updateButton() const { return m_updateButton; }
    RecordGrid *previewGrid() const { return m_previewGrid; }
    QLabel *fileLabel() const { return m_fileLabel; }
    QLabel *verdictLabel() const { return m_verdictLabel; }

protected:
    Import::Target *target() const { return m_target.get(); }
    // A control of the table's own beside the choice for stored rows.
    void addOption(QWidget *option);
    // The texts of the choice for stored rows.
    void setUpdateText(const QString &text);

private:
    void reset();
    void showVerdict(const QString &text, bool failure);
    void showCounts();
    void updateChoiceChanged();
    QString resultText(Import::Verdict verdict) const;
    bool readRows(TableReader &reader, const Import::HeaderMap &map, QProgressDialog &progress);
    void markDuplicateKeys();
    QMap<QString, qint64> countBy(const QString &column) const;
    std::unique_ptr<QProgressDialog> makeProgress(const QString &text, int maximum);

    std::unique_ptr<Import::Target> m_target;
    std::unique_ptr<ScratchTable> m_scratch;
    SharedQuery m_preview;
    bool m_imported = false;
    std::function<void(qint64)> m_rowWritten;
    QPushButton *m_chooseButton;
    QPushButton *m_templateButton;
    QPushButton *m_importButton;
    QPushButton *m_exportButton;
    QPushButton *m_closeButton;
    QRadioButton *m_skipButton;
    QRadioButton *m_updateButton;
    QHBoxLayout *m_options;
    RecordGrid *m_previewGrid;
    QLabel *m_fileLabel;
    QLabel *m_verdictLabel;
};
