/*
 * Hands out the panels' pictures as icons from the themed icon engine.
 */
#include "PLInspectorImages.h"

#include "PLThemedIconEngine.h"

QIcon PLInspectorImages::image(const QString& name)
{
    return PLThemedIconEngine::icon(name);
}
