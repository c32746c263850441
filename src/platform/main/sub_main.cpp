// The host entry point of a console program: installs the power switch's SIGINT handler before anything
// else runs, checks the host options, then runs the console's own main with the console argument vector.
#include "sdk_gxregs.h"
#include "sdk_hostfile.h"
#include "sub_host.h"
#include "sub_window.h"

int ConsoleMain(int argc, char** argv);     // the program's console entry
extern const SubConsoleNeeds gConsoleNeeds; // what the program's console start-up needs of the host

namespace {

// Runs before every static constructor of the program (which may take a while to bring up heaps and
// services): a SIGINT at any moment after this ends the run cleanly instead of killing the process.
__attribute__((constructor(101))) void InstallInterruptHandlerFirst()
{
    SubInstallInterruptHandler();
}

} // namespace

int main(int argc, char** argv)
{
    SubLinkWindow();   // a host program can show its picture (--window)
    int consoleArgc = 0;
    char** consoleArgv = nullptr;
    int status = SubParseHostArguments(argc, argv, gConsoleNeeds, &consoleArgc, &consoleArgv);
    if (status != SUB_START_CONSOLE)
        return status;
    SubSetHostFileFolder(SubConfig().cardsDir);   // the console's host files live beside its card images
    SubGxKeepPrimitives(false);                   // only tests read the drawn primitives back
    return ConsoleMain(consoleArgc, consoleArgv);
}
