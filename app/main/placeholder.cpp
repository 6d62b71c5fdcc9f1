// The application frame has no code yet.
