#pragma once
// The URL properties dialog: the properties of one or more crawled pages,
// their sitemap values and, for one page, its title, description and links.
#include <QDialog>
#include <QList>

#include <memory>

namespace Ui {
class TfrmURLEditor;
}
class QStandardItemModel;
class QSortFilterProxyModel;
class QTreeView;
class TFormLang;
class TXMLUrlItem;

class TfrmURLEditor : public QDialog
{
    Q_OBJECT
public:
    TfrmURLEditor(const QList<TXMLUrlItem *> &AItems, bool AShowSitemap, bool AShowAdditional,
                  QWidget *parent = nullptr);
    ~TfrmURLEditor() override;

    Ui::TfrmURLEditor *Form() const { return ui.get(); }
    // Writes the values back into the items.
    void accept() override;

private:
    void FillLinks(QTreeView *AView, QStandardItemModel *AModel, QSortFilterProxyModel *AProxy,
                   const class TLinkItems *ALinks, int ASortIndex);
    void UpdateEnabled();

    std::unique_ptr<Ui::TfrmURLEditor> ui;
    TFormLang *FLang;
    QList<TXMLUrlItem *> FItems;
    bool FShowSitemap;
};

// Shows the dialog modally; true on OK after the items were written.
bool EditURLPropertiesDialog(const QList<TXMLUrlItem *> &AItems, bool AShowSitemap, bool AShowAdditional,
                             QWidget *AParent = nullptr);
