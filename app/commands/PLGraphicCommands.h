#pragma once

#include "RefCounted.h"
#include "TSTypes.h"
#include "TSViewGeometry.h"

#include <QList>
#include <QStringList>

class PLCommandRegistry;
class PLDocument;
class PLEditView;
class QByteArray;
class QRectF;
class TSChart;
class TSGraphicObject;
class TSSheet;

// The commands on floating graphics: insert a chart or images, delete, restack, align,
// distribute and flip the selected graphics; and the operations through which paste, live
// links and file drops make and place graphics. Every change of the model is undoable on
// the model objects themselves; the view shown at the time of an undo is the one redrawn.
class PLGraphicCommands {
public:
    static void registerCommands(PLCommandRegistry& registry);

    // --- Menu commands, on the document's active view
    // A chart of the selected range at the current cell; type 0 keeps the column chart.
    static void insertChart(PLDocument* document, int chartType = 0);
    // The open panel, then the chosen image files at the current cell.
    static void insertImage(PLDocument* document);
    static void deleteGraphic(PLDocument* document);
    // What the Delete and Backspace keys do while graphics are selected.
    static void deleteSelectedGraphicObjects(PLDocument* document);
    static void bringForward(PLDocument* document);
    static void bringToFront(PLDocument* document);
    static void sendBackward(PLDocument* document);
    static void sendToBack(PLDocument* document);
    static void flipHorizontally(PLDocument* document);
    static void flipVertically(PLDocument* document);
    enum class Alignment { Left, Center, Right, Top, Middle, Bottom };
    static void alignGraphics(PLDocument* document, Alignment alignment);
    static void distributeGraphics(PLDocument* document, bool horizontally);

    // --- Making and placing graphics
    // The file types pictures are read from (PDF among them), lower case.
    static const QStringList& imageFileTypes();
    // Whether any path names a file of one of those types.
    static bool canInsertImagesWithPaths(const QStringList& paths);
    // A graphic for file data, at a page and point, not yet on a sheet; its bytes become a
    // resource of the workbook (one already holding them is shared). Null for data that is
    // neither a picture nor a PDF document, which then adds no resource.
    static Ref<TSGraphicObject> graphicObjectWithData(PLDocument* document, const QByteArray& data, const QString& path,
                                                      TSSizeF page, TSPointF point);
    // Puts the graphics on top of the sheet in order, each redrawn now and on undo and redo.
    static void insertGraphicObjects(PLDocument* document, const QList<Ref<TSGraphicObject>>& graphics, TSSheet* sheet);
    // The files that are pictures or PDF documents, 25 points apart from the point on,
    // wrapping at the page margins, selected and named "Insert Graphic".
    static void insertImagesWithPaths(PLDocument* document, const QStringList& paths, TSSizeF page, TSPointF point);
    // The same at the current cell (the top-left visible one while graphics are selected).
    static void insertImagesWithPaths(PLDocument* document, const QStringList& paths);
    // Where a graphic placed at a cell starts: the cell's page and its top-left corner in
    // that page.
    static void cellAnchor(PLEditView* view, _TSPoint cell, TSSizeF* page, TSPointF* point);
    // The current cell; while none is current, the cell at the top left of the visible area.
    static _TSPoint insertionCell(PLEditView* view);
    // A pasted or duplicated chart shows the same cells of this workbook: of the sheet with
    // its range's sheet's name, else of the view's sheet.
    static void bindChart(PLDocument* document, TSChart* chart, PLEditView* view);

    // --- Steps on single graphics, each undoable on the graphic
    // The graphics added to the view's selection in order (the first with `extend`); an
    // empty list empties the selection. The inspectors follow.
    static void selectGraphicObjects(PLDocument* document, const QList<Ref<TSGraphicObject>>& graphics, PLEditView* view,
                                     bool extend);
    static void unselectGraphicObjects(PLDocument* document, const QList<Ref<TSGraphicObject>>& graphics, PLEditView* view);
    static void removeGraphicObject(TSGraphicObject* graphic, TSSheet* sheet);
    // A new frame on the same page.
    static void moveGraphicObject(PLDocument* document, TSGraphicObject* graphic, const QRectF& frame);
    static void flipGraphicObjectHorizontally(PLDocument* document, TSGraphicObject* graphic);
    static void flipGraphicObjectVertically(PLDocument* document, TSGraphicObject* graphic);
    // Redraws the graphic in the active view now and again on every undo and redo of the
    // step it belongs to.
    static void updateGraphicObject(PLDocument* document, TSGraphicObject* graphic);

private:
    static void toggleFlip(PLDocument* document, TSGraphicObject* graphic, bool horizontally);
};
