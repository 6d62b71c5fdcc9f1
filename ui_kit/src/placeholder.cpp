// This subsystem has no code yet.
