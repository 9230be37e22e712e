/*
 * Builds the splitter and its pane containers, which carry a dynamic property so that isPane() can
 * tell them from other widgets.
 */
#include "PLSplitView.h"

#include <QVBoxLayout>

namespace {
const char* const PaneProperty = "PLPane";
}

// Qt names the direction in which children are laid out, so a vertical split is Qt::Horizontal.
PLSplitView::PLSplitView(bool vertical, QWidget* parent)
    : QSplitter(vertical ? Qt::Horizontal : Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("splitView"));
    setChildrenCollapsible(false);
    // The thick splitter of panes.
    setHandleWidth(handleWidth() + 1);
}

QWidget* PLSplitView::makePane(QWidget* content)
{
    // Created without a parent: the caller has to place it.
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("pane"));
    pane->setProperty(PaneProperty, true);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
    return pane;
}

bool PLSplitView::isPane(const QWidget* widget)
{
    return widget && widget->property(PaneProperty).toBool();
}
