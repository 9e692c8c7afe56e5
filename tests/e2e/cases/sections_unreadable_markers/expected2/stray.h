// END-UID. stray
