/*
 * Supplies a fixed-width empty view with a tooltip, and keeps the label and image names as given,
 * looking up the translation and the icon on each call.
 */
#include "PLBlankPane.h"

#include "PLInspectorImages.h"
#include "PLLocalizedFormat.h"

#include <QWidget>

PLBlankPane::PLBlankPane(const QString& label, const QString& image, const QString& description)
    : m_label(label)
    , m_image(image)
{
    auto* view = new QWidget;
    view->setFixedWidth(PLInspectorImages::PaneWidth);
    view->setMinimumHeight(120);
    view->setToolTip(PLLocalizedString(description));
    setView(view);
}

QString PLBlankPane::label() const
{
    return PLLocalizedString(m_label);
}

QIcon PLBlankPane::image() const
{
    return PLInspectorImages::image(m_image);
}
