// Scaffold: replaced by the sign-in screen.
export interface SignInScreenProps {
  onSuccess: () => void;
  onGoRegister: () => void;
}
export function SignInScreen(_props: SignInScreenProps) {
  return null;
}
