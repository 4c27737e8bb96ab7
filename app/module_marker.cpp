// Gives every module library at least one source file while it is being built up.
