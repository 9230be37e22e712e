#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Starts another program detached from this one: a program file and an argument list,
// never a command line for a shell. Tests replace the starter to see what would start.
class PLDetachedProcess {
public:
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;
    static bool start(const QString& program, const QStringList& arguments);
    // An empty starter puts the real one back.
    static void setStarterForTesting(Starter starter);
};
