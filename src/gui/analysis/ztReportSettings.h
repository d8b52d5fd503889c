#pragma once
// The "Report Settings" dialog: what the analysis report of the current
// project contains (six switches and the chart colour) and which groups and
// elements of the analysis it shows, in which order.
#include <QAbstractItemModel>
#include <QColor>
#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class TFormLang;
class TSiteAnalysisItem;
class TsviValueItem;
class TZTProject;

namespace Ui {
class ReportSettingsForm;
}

// The analysis as a three-level tree with check boxes: groups (three-state,
// following their elements), elements (a disabled element's box cannot be
// ticked), sub-items (no box). Nodes refer to the items; nothing is written
// to them until Store.
class TReportContentModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TReportContentModel(QObject *parent = nullptr);
    ~TReportContentModel() override;

    // Fills the tree from the analysis, leaving out what isExcluded names
    // (groups and elements; sub-items are always shown).
    void Fill(TSiteAnalysisItem *analysis, const std::function<bool(int id)> &isExcluded);
    // "Check All" / "Uncheck All": every box that can be ticked; group boxes set directly.
    void SetAllChecked(bool checked);
    // Moves the node before its previous / after its next sibling; false
    // when there is none.
    bool MoveUp(const QModelIndex &index);
    bool MoveDown(const QModelIndex &index);
    bool CanMoveUp(const QModelIndex &index) const;
    bool CanMoveDown(const QModelIndex &index) const;
    // Writes the boxes and the order of groups and elements into the items.
    void Store() const;

    TsviValueItem *Item(const QModelIndex &index) const;
    QString ElementTitle = QStringLiteral("Element");

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Node;
    Node *node(const QModelIndex &index) const;
    QModelIndex indexOf(Node *n) const;
    void updateGroup(Node *group);
    bool move(const QModelIndex &index, int delta);

    std::unique_ptr<Node> m_root;
};

class TfrmReportSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReportSettings(QWidget *parent = nullptr);
    ~TfrmReportSettings() override;

    // The seven values of page "General" from the project.
    void LoadSettings(const TZTProject *project);
    // The dialog into the project: switches, colour, inclusion and order.
    void Store(TZTProject *project) const;

    QColor ChartColor() const;
    void SetChartColor(const QColor &color);

    TReportContentModel *Content() const { return m_content; }

    // Help topic of the dialog.
    static constexpr int kHelpContext = 19;

private:
    void updateActions();
    void chooseCustomColor();

    std::unique_ptr<Ui::ReportSettingsForm> ui;
    TFormLang *m_lang;
    TReportContentModel *m_content;
    int m_lastColorIndex = 0;
};

// Opens the dialog on the current project; OK stores it into the project and
// returns true. Without a project nothing is shown or stored (false).
bool EditReportSettings(QWidget *parent = nullptr);
