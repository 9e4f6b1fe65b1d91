#pragma once

// The tests register the program's forms with the program's own start-up function.
#include "app/ProgramForms.h"
