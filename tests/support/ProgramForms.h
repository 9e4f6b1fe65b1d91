#pragma once

// Registers the forms of every library in the order the program does at start-up, so that
// a test sees exactly the classes the program has: no more (no stand-ins) and no fewer.
void RegisterProgramForms();
