// Scaffold: replaced by the registration screen.
export interface RegisterScreenProps {
  onSuccess: () => void;
  onGoSignIn: () => void;
}
export function RegisterScreen(_props: RegisterScreenProps) {
  return null;
}
