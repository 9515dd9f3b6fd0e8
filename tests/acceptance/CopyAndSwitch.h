#pragma once

// The end of a walk on a running application: the book in use is copied
// through the copy sheet of the preferences' connection tab into a new book
// on each of the other back ends; each copy is switched to through the
// saved-connections pop-up of that tab, and its trial balance reads as the
// one of the book in use did, row by row and in its totals; the application
// ends back on the book in use. The books made for the copies go again (the
// server databases are dropped), and so do their passwords.
void copyToTheOtherBackEndsAndSwitch();
