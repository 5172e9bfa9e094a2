# The rows of vellumo.msi that wixl cannot write, added to what it built by
# msibuild, one query a line ("#" lines are comments). The database's code
# page is 1251 (_ForceCodepage.idt), so its texts may be Cyrillic.
#
# The folders' menu command's caption, which the Registry rows name.
INSERT INTO `Property` (`Property`, `Value`) VALUES ('FolderVerbCaption', 'Vellumo: объединить и распределить по форматам')
# The install folder at the end of the machine's PATH ("=" set, "-" removed by
# the uninstall, "*" the system's variable; "[~];" keeps what was there
# before it), written and removed with the component SearchPath.
CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)
INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PathEntry', '=-*PATH', '[~];[INSTALLDIR]', 'SearchPath')
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)
