#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// What stands between a pane and the controls bound to its properties. While it has content
// and is editable, every bound control is enabled and shows the content's value; without
// content they are disabled and show nothing. A control bound to a command is enabled only
// while the rule says that command applies.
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
    void bind(QWidget* control, std::function<void()> refresh, const QString& command = QString());
    // The command a control's changes run as; its rule decides whether it is enabled.
    void setCommand(QWidget* control, const QString& command);
    // Asked for the commands of the bound controls, once per pass: the ones that apply.
    using Rule = std::function<QSet<QString>(const QStringList& commands)>;
    void setRule(Rule rule) { m_rule = std::move(rule); }
    // Every bound control is enabled or disabled again (after the rule's answer changed).
    void refreshEnabled();
    // Every bound control reads its value again.
    void selectionDidChange();

signals:
    void selectionChanged();

private:
    struct Binding {
        QPointer<QWidget> control;
        std::function<void()> refresh;
        QString command;
    };
    bool enabledFor(const Binding& binding, const QSet<QString>& applying) const;
    QPointer<QObject> m_content;
    QList<Binding> m_bindings;
    bool m_editable = true;
    Rule m_rule;
};
