#pragma once

#include <QAccessibleWidget>
#include <QList>

class TSScrollView;

// The platform's face of a sheet's scroll view: described by the sheet's name ("sheet
// Budget", or the name alone when it begins with "sheet"), its children the parts a reader
// meets (the sheet view, the scroll bars, the control strip) followed by the column and the
// row header, and no focused element of its own.
class TSAccessibleScrollView final : public QAccessibleWidget {
public:
    explicit TSAccessibleScrollView(TSScrollView* scrollView);

    TSScrollView* scrollView() const;
    // "sheet %@" with the name, or the name itself when it begins with "sheet" in any case.
    static QString descriptionForSheetName(const QString& name);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;

private:
    // Plain containers (clip views, scroll-bar frames) stand aside for what they hold;
    // hidden widgets and empty containers are left out.
    QList<QWidget*> children() const;
};
