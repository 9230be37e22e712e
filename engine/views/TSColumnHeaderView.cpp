/*
 * Fixes the shared header view to the column axis, nothing more.
 */
#include "TSColumnHeaderView.h"

TSColumnHeaderView::TSColumnHeaderView(QWidget* parent) : TSHeaderView(Axis::Columns, parent) {}
