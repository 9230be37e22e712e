#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// What stands between a pane and the controls bound to its properties. While it has content
// and is editable, every bound control is enabled and shows the content's value; without
// content they are disabled and show nothing.
class PLObjectController : public QObject {
    Q_OBJECT
public:
    explicit PLObjectController(QObject* parent = nullptr);

    QObject* content() const { return m_content; }
    void setContent(QObject* content);
    // The content while there is one; nothing otherwise.
    QObject* selection() const { return m_content; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    // A bound control: `refresh` shows the selection's value (also with nothing selected, to
    // show nothing) and runs now and at every change of the selection.
    void bind(QWidget* control, std::function<void()> refresh);
    // Every bound control reads its value again.
    void selectionDidChange();

signals:
    void selectionChanged();

private:
    void refreshEnabled();

    struct Binding {
        QPointer<QWidget> control;
        std::function<void()> refresh;
    };
    QPointer<QObject> m_content;
    QList<Binding> m_bindings;
    bool m_editable = true;
};
