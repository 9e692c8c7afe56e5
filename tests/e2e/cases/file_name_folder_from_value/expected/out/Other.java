class Other
