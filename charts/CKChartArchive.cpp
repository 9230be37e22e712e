// Placeholder until the archive code is written.
#include "CKChartData.h"
#include "CKChartView.h"
void CKChartData::encodeWithCoder(KeyedArchiver&) const {}
void CKChartData::initWithCoder(KeyedUnarchiver&) {}
QStringList CKChartView::archiveClassChain() const { return {}; }
void CKChartView::encodeWithCoder(KeyedArchiver&) const {}
void CKChartView::initWithCoder(KeyedUnarchiver&) {}
void CKChartView::registerArchiveClasses() {}
