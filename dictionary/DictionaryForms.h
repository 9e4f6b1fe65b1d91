#pragma once

// Registers the forms of the dictionary library under their class names.
void RegisterDictionaryForms();
