#pragma once
// "Analysis Summary", shown at the end of an interactive analysis: the
// overall rating (or why there is none), the groups and checks rated, and
// the way on to the optimisation view.
#include <QDialog>

namespace Ui {
class frmAnalysSummary;
}
class QStandardItemModel;
class TFormLang;
class TSiteAnalysisItem;

// The result of "View Complete Report"; "Go to Optimization Area" gives
// QDialog::Accepted, "Close" QDialog::Rejected.
constexpr int mrIgnore = 5;

class TfrmAnalysSummary : public QDialog
{
    Q_OBJECT
public:
    TfrmAnalysSummary(QWidget *AParent, const QString &AInstruction, const TSiteAnalysisItem *AAnalysis);
    ~TfrmAnalysSummary() override;

    // The result list's rows: text and value column.
    QStandardItemModel *Results() const { return m_results; }
    bool ResultsShown() const;

private:
    Ui::frmAnalysSummary *ui;
    TFormLang *m_lang;
    QStandardItemModel *m_results;
};

// Shows the dialog modally; QDialog::Accepted, mrIgnore or QDialog::Rejected.
int ShowAnalysisSummary(QWidget *AParent, const QString &AInstruction, const TSiteAnalysisItem *AAnalysis);
