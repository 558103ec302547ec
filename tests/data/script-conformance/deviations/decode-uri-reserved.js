// decodeURI decodes the escapes of reserved characters too.
out(decodeURI("%41%2F") + " " + decodeURI("a%3Fb%23c%26d"));
