#include "WindowAudit.h"

// The layout audit of the whole window on the simulated wireless JARROW: the title bar with its battery gauge.
int main(int argc, char** argv)
{
    return WindowAudit::runTest(argc, argv, QStringLiteral("JARROW_NORDIC_WIRELESS"));
}
