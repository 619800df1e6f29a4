// Placeholder for an object set whose classes are not written yet.
