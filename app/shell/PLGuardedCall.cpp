/*
 * Sorts what was raised by catch order: Exception gives name and reason, std::exception only its
 * UTF-8 text, anything else a fixed text.
 */
#include "PLGuardedCall.h"

#include "Exception.h"

void PLGuardedCall(const std::function<void()>& call, const std::function<void(const QString& name, const QString& reason)>& failed)
{
    try {
        call();
    } catch (const Exception& e) {
        failed(e.name(), e.reason());
    } catch (const std::exception& e) {
        failed(QString(), QString::fromUtf8(e.what()));
    } catch (...) {
        failed(QString(), QStringLiteral("Unknown error"));
    }
}
