/*
 * Runs every start request through one replaceable function object, falling back to
 * QProcess::startDetached when it is empty; the result says whether the program started.
 */
#include "PLDetachedProcess.h"

#include <QProcess>

namespace {

PLDetachedProcess::Starter& starter()
{
    static PLDetachedProcess::Starter start;
    return start;
}

} // namespace

bool PLDetachedProcess::start(const QString& program, const QStringList& arguments)
{
    if (starter())
        return starter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

void PLDetachedProcess::setStarterForTesting(Starter start)
{
    starter() = std::move(start);
}
