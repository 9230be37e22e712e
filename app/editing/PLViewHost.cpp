/*
 * Answers the sheet views from the registry's current document, asked anew on each call; without
 * one, view and window are null and a proposed split position passes unchanged.
 */
#include "PLViewHost.h"

#include "PLDocument.h"
#include "PLDocumentRegistry.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"

TSView* PLViewHost::currentEditView() const
{
    PLDocument* document = PLDocumentRegistry::shared().currentDocument();
    return document ? document->editView() : nullptr;
}

QWidget* PLViewHost::currentDocumentWindow() const
{
    PLDocument* document = PLDocumentRegistry::shared().currentDocument();
    return document ? document->mainWindow() : nullptr;
}

float PLViewHost::constrainSplitPosition(TSFreezedSplitView*, float proposed, int) const
{
    PLDocument* document = PLDocumentRegistry::shared().currentDocument();
    return document ? document->constrainSplitPosition(proposed) : proposed;
}

void PLViewHost::install()
{
    // A function's static object lasts until the program ends, so the pointer handed over stays
    // valid.
    static PLViewHost host;
    TSViewHost::setShared(&host);
}
