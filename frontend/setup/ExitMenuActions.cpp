// Minimal body until the exit menu lands: the table holds its end row only.
#include "frontend/setup/ExitMenuActions.h"

static const EXIT_MENU_ACTION_ROW mExitMenuActions[] = {{EXIT_MENU_ACTION_END, {0}, NULL}};

const EXIT_MENU_ACTION_ROW *ExitMenuActionTable = mExitMenuActions;
