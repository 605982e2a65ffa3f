// Replaced by the simulated graphics subsystem.
