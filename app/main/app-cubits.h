#pragma once

namespace app {

class CubitProvider;

// Registers the application's long-lived cubits with `provider`, in start-up
// order; each is made on its first lookup.
void provideAppCubits(CubitProvider &provider);

} // namespace app
