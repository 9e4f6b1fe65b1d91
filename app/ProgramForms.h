#pragma once

// Registers the forms of every library, in layer order, before any window exists: any
// library may then open any form by its class name. The program calls it at start-up and
// the tests call the same function, so both see exactly the classes the program has.
void RegisterProgramForms();
