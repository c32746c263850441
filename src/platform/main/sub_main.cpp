// The host entry point of a console program: parses the host options, then runs the console's own main
// with the console argument vector. The C++ runtime has already run the static constructors.
#include "sub_host.h"

int ConsoleMain(int argc, char** argv);   // the program's console entry

int main(int argc, char** argv)
{
    int consoleArgc = 0;
    char** consoleArgv = nullptr;
    if (!SubParseHostArguments(argc, argv, &consoleArgc, &consoleArgv))
        return 2;
    SubInstallInterruptHandler();
    return ConsoleMain(consoleArgc, consoleArgv);
}
