#pragma once

#include "PLBasisController.h"

// A pane whose controls the program does not have yet: its button, title and an empty view,
// so that the panel's row of eight panes stands whole.
class PLBlankPane : public PLBasisController {
    Q_OBJECT
public:
    PLBlankPane(const QString& label, const QString& image, const QString& description);

    QString label() const override;
    QIcon image() const override;
    QObject* content() override { return nullptr; }

private:
    QString m_label;
    QString m_image;
};
