#pragma once

#include "PLBasisController.h"
#include "RefCounted.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class PLLengthField;
class QCheckBox;
class QLabel;
class QPushButton;
class TSGraphicObject;

// The Metrics pane: the size and place of the selected graphics, their constrained
// proportions, a return to the original size of pictures, and the name of the file a
// picture came from. Every change is written to each graphic with its own undo record, so
// that one step puts all of them back.
class PLMetricsController : public PLBasisController {
    Q_OBJECT
public:
    PLMetricsController();
    ~PLMetricsController() override;

    QString label() const override;
    QIcon image() const override;
    QObject* content() override;
    void updateContent() override;
    void close() override;

    // --- Bound properties (points); nothing where the graphics differ or none is selected.
    std::optional<float> width() const;
    std::optional<float> height() const;
    std::optional<float> offsetX() const;
    std::optional<float> offsetY() const;
    void setWidth(float points);
    void setHeight(float points);
    void setOffsetX(float points);
    void setOffsetY(float points);
    // 1 when every graphic keeps its proportions, 0 when none does, -1 when they differ.
    int isConstrainProportions() const;
    void setConstrainProportions(int state);
    bool isOriginalSizeEnabled() const;
    void setOriginalSize();
    // The file name the named graphics agree on; others are passed over.
    std::optional<QString> name() const;
    bool canFlipHorizontally() const;
    bool canFlipVertically() const;

    // A frame and the same frame resized to a new width (height) as the graphic's flag says;
    // a side of 0 gives no ratio, and the other side then stays.
    static QRectF resizedToWidth(const QRectF& frame, float width, bool constrained);
    static QRectF resizedToHeight(const QRectF& frame, float height, bool constrained);

    PLLengthField* widthField() const { return m_width; }
    PLLengthField* heightField() const { return m_height; }
    PLLengthField* offsetXField() const { return m_x; }
    PLLengthField* offsetYField() const { return m_y; }
    QCheckBox* constrainProportionsButton() const { return m_constrain; }
    QPushButton* originalSizeButton() const { return m_originalSize; }
    QPushButton* flipHorizontallyButton() const { return m_flipHorizontally; }
    QPushButton* flipVerticallyButton() const { return m_flipVertically; }
    QLabel* fileInfoField() const { return m_fileInfo; }

private:
    QList<Ref<TSGraphicObject>> graphics() const;
    std::optional<float> agreed(float (*read)(const TSGraphicObject*)) const;
    // Every selected graphic's frame as `change` makes it, under one undo name.
    void changeFrames(const std::function<QRectF(const TSGraphicObject*)>& change, const char* undoName);
    void flip(const char* command);

    PLLengthField* m_width = nullptr;
    PLLengthField* m_height = nullptr;
    PLLengthField* m_x = nullptr;
    PLLengthField* m_y = nullptr;
    QCheckBox* m_constrain = nullptr;
    QPushButton* m_originalSize = nullptr;
    QPushButton* m_flipHorizontally = nullptr;
    QPushButton* m_flipVertically = nullptr;
    QLabel* m_fileInfo = nullptr;
    QMetaObject::Connection m_contextConnection;
    bool m_closed = false;
};
