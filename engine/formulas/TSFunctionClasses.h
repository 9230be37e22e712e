#pragma once

// Registers the built-in function classes with the function registry and the unarchiver;
// the library does so when it is loaded, and calling it again restores the registrations.
void registerFunctionClasses();
