class TCP/IP
