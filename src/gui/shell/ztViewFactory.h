#pragma once
// The main window's view factory: one table from (group, view numbers) to the
// creator of the view that serves them. A row whose feature is not built yet
// creates a placeholder view that says so. Wiring a feature's view is one
// row: {group, {views}, ViewOf(frmGlobal)}.
#include "core/ztBaseForm.h"

#include <QList>
#include <functional>

// How the factory makes a feature's view and forgets it when it is freed.
struct TViewCreator
{
    std::function<TZTCustomForm *()> Create;
    std::function<void()> Forget;
    explicit operator bool() const { return bool(Create); }
};

// The view of class T, made once (reading its settings) and kept in the
// feature's global, which is cleared when the factory frees the view.
template <class T>
TViewCreator ViewOf(T *&global)
{
    return {[&global]() -> TZTCustomForm * {
                if (!global)
                    global = TZTCustomForm::CreateView<T>();
                return global;
            },
            [&global] { global = nullptr; }};
}

class TViewFactory
{
public:
    struct Row
    {
        int Group;
        QList<int> Views; // empty: every view number of the group
        TViewCreator Create; // empty: the placeholder of a feature not built yet
        // The view number that opens the view's first page: a view reached
        // by one navigation item whose number is not 0 still opens on its
        // first page and switches its other pages itself.
        int FirstView = 0;
    };

    TViewFactory();
    ~TViewFactory();

    // The view of a pair, created on first use; nullptr when no row serves it
    // or its creation failed.
    TZTCustomForm *GetView(int AGroup, int AView);
    // The page of its view that a pair opens (the view number less the
    // row's first view); AView itself when no row serves the pair.
    int PageOf(int AGroup, int AView) const;
    // Serves the pairs (AGroup, AViews) by ACreator from now on, before the
    // table's own rows (an empty AViews: the whole group).
    void SetCreator(int AGroup, const QList<int> &AViews, TViewCreator ACreator);
    // The views made so far, in creation order.
    QList<TZTCustomForm *> CreatedViews() const;
    // Frees every view made (settings saved first) and forgets them.
    void FreeViews();

private:
    const Row *rowOf(int AGroup, int AView) const;

    QList<Row> m_rows;
    QList<TZTCustomForm *> m_created;
    QList<TZTCustomForm *> m_placeholders; // by row index
};
