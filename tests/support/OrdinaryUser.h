#pragma once

namespace quor::test {

// Root may write any file whatever its permissions, so a test of what a user
// who may not write a file sees proves nothing when it runs as root (as CI
// does). Such a test starts with
//
//     if (quor::test::handedToOrdinaryUser())
//         return;
//
// As root, the test then runs again in a child process that has given up
// root for the user "nobody", with a temporary folder of its own (removed
// afterwards, whatever the child left in it); the child's failures fail this
// test, and true is returned. As any other user false is returned and the test
// goes on in this process.
bool handedToOrdinaryUser();

} // namespace quor::test
