#include "cli/CliCommands.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // On the descriptors rather than on C's streams, whose buffer would keep the output of a
    // pipe until exit: each write reaches the reader at once, and a run that is killed keeps
    // what it wrote.
    QFile out;
    QFile err;
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return Cli::Run(arguments, out, err);
}
