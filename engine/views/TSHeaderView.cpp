#include "TSHeaderView.h"

TSHeaderView::TSHeaderView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSHeaderView::setScaleFactor(float factor)
{
    if (factor == m_scaleFactor)
        return;
    m_scaleFactor = factor;
    update();
}
