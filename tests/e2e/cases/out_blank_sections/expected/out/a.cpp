// nothing preserved now
