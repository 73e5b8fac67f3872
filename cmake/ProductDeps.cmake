# Third-party libraries of the driver.  Each is included by exactly one
# product module, which wraps it.
