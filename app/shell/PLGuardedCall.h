#pragma once

#include <QString>
#include <functional>

// Runs `call`; whatever it raises ends in `failed` with the exception's name and reason
// (a plain C++ exception has an empty name), never in the caller.
void PLGuardedCall(const std::function<void()>& call, const std::function<void(const QString& name, const QString& reason)>& failed);
